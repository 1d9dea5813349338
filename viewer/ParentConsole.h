// A Windows program built for the desktop has no console of its own: started
// from one (cmd, PowerShell), what it prints goes nowhere, and Qt shows
// --help and --version in a message box instead.
#pragma once

// Started from a console with nothing else given for its output, the
// program prints to that console, as a console program would; started from
// Explorer nothing changes. Elsewhere, nothing to do.
void UseParentConsole();
