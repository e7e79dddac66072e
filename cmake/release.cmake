# What a player and a packager read of the release, derived from project() and debian/changelog
# so that each is written once:
#   VESK_VERSION_DISPLAY  the version as players see it, major.minor with the minor in two
#                         digits: 1.0.0.0 reads "1.00"
#   VESK_RELEASE_DATE     the release's date, YYYY-MM-DD: that of debian/changelog's newest
#                         entry, which must be this version's, so that every build of one
#                         source writes the same manual pages and metainfo

set(minor_digits "${PROJECT_VERSION_MINOR}")
if(PROJECT_VERSION_MINOR LESS 10)
    set(minor_digits "0${PROJECT_VERSION_MINOR}")
endif()
set(VESK_VERSION_DISPLAY "${PROJECT_VERSION_MAJOR}.${minor_digits}")

set(changelog "${PROJECT_SOURCE_DIR}/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${changelog}")
file(STRINGS "${changelog}" changelog_heads REGEX "^[a-z]" LIMIT_COUNT 1)
file(STRINGS "${changelog}" changelog_trailers REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "\\." "\\\\." version_pattern "${PROJECT_VERSION}")
if(NOT changelog_heads MATCHES "^vesk \\(${version_pattern}-[0-9]+\\) ")
    message(FATAL_ERROR "debian/changelog's newest entry (${changelog_heads}) is not for version "
                        "${PROJECT_VERSION} of project(): add an entry for it")
endif()
# The trailer's date is in RFC 5322 form: " -- Name <address>  Sat, 12 Dec 2026 12:00:00 +0000".
if(NOT changelog_trailers MATCHES
   ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "no date in debian/changelog's newest trailer: ${changelog_trailers}")
endif()
set(release_day "${CMAKE_MATCH_1}")
set(release_year "${CMAKE_MATCH_3}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" release_month)
if(release_month LESS 0)
    message(FATAL_ERROR "no month in debian/changelog's newest trailer: ${changelog_trailers}")
endif()
math(EXPR release_month "${release_month} + 1")
# Two digits each, whether or not the changelog writes the day with a leading zero.
string(REGEX REPLACE "^0" "" release_day "${release_day}")
foreach(part release_day release_month)
    if(${part} LESS 10)
        string(PREPEND ${part} "0")
    endif()
endforeach()
set(VESK_RELEASE_DATE "${release_year}-${release_month}-${release_day}")
