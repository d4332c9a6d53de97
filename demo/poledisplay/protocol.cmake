# The pole display's command reader, shared by the emulator and the unit tests (which are built
# without any GUI), so it needs Qt Core only.
add_library(orvane_poledisplay_protocol STATIC
    ${CMAKE_CURRENT_LIST_DIR}/displayprotocol.cpp
    ${CMAKE_CURRENT_LIST_DIR}/displayprotocol.h
)
target_include_directories(orvane_poledisplay_protocol PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orvane_poledisplay_protocol
    PUBLIC Qt6::Core
    PRIVATE orvane_warnings orvane_sanitizers)
