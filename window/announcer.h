// Speaks to a screen reader what a sighted player sees change on the board.
//
// Screen readers pass over name changes of elements that do not have the focus, and this Qt has no
// announcement event. What they do speak is a notification appearing: the announcer is an empty
// widget of no size, exposed as a notification, that takes the text as its name and is shown
// anew for each announcement. It draws nothing and takes no input.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "view/phrases.h"

namespace vesk {

class Announcer : public QWidget {
    Q_OBJECT

  public:
    explicit Announcer(QWidget* parent);

    // Adds a phrase to the announcement being gathered; the phrases of one event are spoken
    // together, in order, so that one does not cut the other off.
    void add(std::string phrase);
    // Speaks what has been gathered, if anything.
    void flush();
    // Forgets what has been gathered (a message box is about to take over).
    void discard();

    // The last announcement made (what a screen reader was handed).
    const QString& lastAnnouncement() const { return last_; }

  signals:
    void announced(const QString& text);

  private:
    phrases::Announcement pending_;
    QString last_;
};

}  // namespace vesk
