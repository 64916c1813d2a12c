#pragma once

// The live application: the tray, the model over the user's data and its services, until the run
// ends. Returns the process's exit status.
int dewlightLiveMain(int argc, char* argv[]);
