# Warnings and sanitizers as interface targets that every target of ours links.
add_library(orvane_warnings INTERFACE)
target_compile_options(orvane_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough -Wformat=2)
if(ORVANE_WARNINGS_AS_ERRORS)
    target_compile_options(orvane_warnings INTERFACE -Werror)
endif()
# Qt's safety switches: no silent conversions between bytes and text, no casts from ASCII.
target_compile_definitions(orvane_warnings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)

add_library(orvane_sanitizers INTERFACE)
if(ORVANE_SANITIZE)
    target_compile_options(orvane_sanitizers INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(orvane_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
