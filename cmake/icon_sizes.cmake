# vesk_icon_sizes(NAME VAR): sets VAR to the list of sizes that assets/icon_sizes.h gives the
# array NAME (kThemeIconSizes, kPlainIconSizes), or the one size it gives the constant NAME
# (kTouchIconSize), so that the build installs and embeds the icon at the sizes the code reads,
# written down once.
function(vesk_icon_sizes name var)
    set(header "${PROJECT_SOURCE_DIR}/assets/icon_sizes.h")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
    file(READ "${header}" text)
    if(NOT text MATCHES "${name}{([0-9, ]+)}")
        if(NOT text MATCHES "${name} = ([0-9]+);")
            message(FATAL_ERROR "${header} has no ${name}")
        endif()
    endif()
    string(REPLACE " " "" sizes "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" sizes "${sizes}")
    set(${var} ${sizes} PARENT_SCOPE)
endfunction()
