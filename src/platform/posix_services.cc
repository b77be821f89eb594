#include "platform/posix_keyboard.h"
#include "platform/posix_platform.h"

namespace zqt {

PosixServices::PosixServices(const PortSetup& port)
    : keyboard_(make_stdin_keyboard(clock_)),
      serial_(make_serial(port, console_, clock_)),
      platform_{console_, *keyboard_, files_, clock_, speaker_, *serial_} {
  clock_.show_before_waits(&console_);
}

PosixServices::~PosixServices() { console_.flush(); }

}  // namespace zqt
