# shellcheck shell=bash
# Sourced by the scripts that build from the tree and by those that rebuild it elsewhere to
# compare. TOP is the top of the tree.
#
#   source_date_epoch TOP  the time every build of the tree takes for its dates, in seconds
#                          since 1970: SOURCE_DATE_EPOCH if set, else the time of the commit
#                          checked out, else (an unpacked release, no git) that of
#                          debian/changelog's newest entry
#   copy_tree TOP DEST     copies the tree's files into DEST as they are now: in a git work tree
#                          the tracked and new files that are not ignored, changes included and
#                          deleted ones left out; in an unpacked release everything but build/

is_git_top() {
    [[ $(git -C "$1" rev-parse --show-toplevel 2>/dev/null) == "$(cd "$1" && pwd -P)" ]]
}

source_date_epoch() {
    local top=$1
    if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
        echo "$SOURCE_DATE_EPOCH"
    elif is_git_top "$top"; then
        git -C "$top" log -1 --format=%ct
    else
        (cd "$top" && dpkg-parsechangelog -S Timestamp)
    fi
}

copy_tree() {
    local top=$1 dest=$2
    mkdir -p "$dest"
    if is_git_top "$top"; then
        (cd "$top" && git ls-files -z --cached --others --exclude-standard \
            | while IFS= read -r -d '' path; do
                  if [[ -e $path ]]; then printf '%s\0' "$path"; fi  # a deleted file is skipped
              done \
            | tar -c --null -T -) | tar -x -C "$dest"
    else
        (cd "$top" && tar -c --exclude=./build .) | tar -x -C "$dest"
    fi
}
