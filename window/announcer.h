// Speaks to a screen reader what a sighted player sees change on the board.
//
// Screen readers pass over name changes of elements that do not have the focus, and this Qt has no
// announcement event. What they do speak is a notification appearing: the announcer is an empty
// widget of no size, exposed as a notification, that takes the text as its name and is shown
// anew for each announcement. It draws nothing and takes no input. On Windows, where Qt raises no
// event for that, the words also go to UI Automation as a notification (uia_notification.h).
#pragma once

#include <QString>
#include <QWidget>

namespace vesk {

class Announcer : public QWidget {
    Q_OBJECT

  public:
    explicit Announcer(QWidget* parent);

    // Speaks `text`, all that one event changed.
    void announce(const QString& text);

    // The last announcement made (what a screen reader was handed).
    const QString& lastAnnouncement() const { return last_; }

  signals:
    void announced(const QString& text);

  private:
    QString last_;
};

}  // namespace vesk
