// zqt: runs a script that talks to an operator and to a device on a serial
// port. Usage: zqt SCRIPT [PIPE [KEYSTROKE-SCRIPT]]
//          or: zqt --keys   (shows what the keys of this terminal decode to)
#include <cstring>

#include "engine/startup.h"
#include "platform/key_diagnostic.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  // Standard input's terminal, if any, is in raw mode from here on and is
  // restored on every way out, signals included.
  zqt::PosixServices services;
  if (argc == 2 && std::strcmp(argv[1], "--keys") == 0) {
    return zqt::show_decoded_keys(services.platform().keyboard);
  }
  return zqt::run_program(services.platform(), argc, argv);
}
