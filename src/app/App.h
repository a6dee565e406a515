#pragma once

namespace sq {

// The program: parses the command line, boots the engine and runs the
// windowed player, the headless demo or the automation console.
int RunApp(int argc, char** argv);

}  // namespace sq
