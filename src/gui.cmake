# The shell: browser component, window, tools and the program body.
add_library(orvane_gui STATIC
    platform/bridgescheme.cpp platform/bridgescheme.h
    platform/chromiumbrowser.cpp platform/chromiumbrowser.h
    platform/shellpage.cpp platform/shellpage.h
    ui/uOrvane.cpp ui/uOrvane.h ui/windowmessages.h
    tools/dialogs.cpp tools/dialogs.h
    # Downloads, printing and PDF.
    tools/downloads.cpp tools/downloads.h tools/printing.cpp tools/printing.h
    # Developer and maintenance tools.
    tools/devtoolsinspect.cpp tools/devtoolsinspect.h
    tools/maintenance.cpp tools/maintenance.h
    tools/maintenancechannel.cpp tools/maintenancechannel.h
    tools/resolvehost.cpp tools/resolvehost.h
    tools/zoomsteps.cpp tools/zoomsteps.h
    app/enginemain.cpp app/enginemain.h
    app/shellprofile.cpp app/shellprofile.h
    app/terminationsignals.cpp app/terminationsignals.h
)
# The page bridge's scripts, injected into every frame.
qt_add_resources(orvane_gui bridge_scripts PREFIX "/bridge" BASE bridge/js
    FILES bridge/js/bridge_main.js bridge/js/bridge_isolated.js)
target_include_directories(orvane_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvane_gui
    PUBLIC orvane_core Qt6::Widgets Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::PrintSupport
           Qt6::Network
    PRIVATE orvane_warnings)

# Preferences, custom request header and header capture over the in-process DevTools protocol.
target_sources(orvane_gui PRIVATE
    platform/devtoolsprotocol.cpp platform/devtoolsprotocol.h
    platform/resourceheaders.cpp platform/resourceheaders.h
    platform/customheaderinterceptor.cpp platform/customheaderinterceptor.h
    platform/proxypreference.cpp platform/proxypreference.h
    tools/headercapture.cpp tools/headercapture.h
    tools/uPreferences.cpp tools/uPreferences.h
    tools/uSimpleTextViewer.cpp tools/uSimpleTextViewer.h)
qt_add_resources(orvane_gui devtools_hook PREFIX "/devtools" BASE platform/js
    FILES platform/js/devtools_hook.js)
target_link_libraries(orvane_gui PUBLIC Qt6::Network)

add_executable(orvane app/main.cpp)
target_link_libraries(orvane PRIVATE orvane_gui orvane_warnings)
set_target_properties(orvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
