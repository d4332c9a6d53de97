#pragma once

// Runs an engine subprocess (argv holds "--type=") to its end; returns its exit code.
int runEngineSubprocess(int argc, char **argv);

// Runs the browser process: the engine, the main window, the GUI loop; returns the exit code.
int runBrowserProcess(int argc, char **argv);
