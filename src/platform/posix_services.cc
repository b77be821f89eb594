#include "platform/posix_keyboard.h"
#include "platform/posix_platform.h"
#include "platform/posix_serial.h"

namespace zqt {

PosixServices::PosixServices()
    : keyboard_(make_stdin_keyboard()), serial_(make_posix_serial()), platform_{console_, *keyboard_,
                                                                                files_,   clock_,
                                                                                speaker_, *serial_} {}

PosixServices::~PosixServices() { console_.flush(); }

}  // namespace zqt
