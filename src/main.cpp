// zqt: runs a script that talks to an operator and to a device on a serial
// port. Usage: zqt SCRIPT [PIPE [KEYSTROKE-SCRIPT]]
#include "engine/startup.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  zqt::PosixServices services;
  return zqt::run_program(services.platform(), argc, argv);
}
