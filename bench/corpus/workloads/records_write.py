import os
import sys


def main():
    fd = os.open("REC.DAT", os.O_RDWR)
    pwrite = os.pwrite
    text = b"FIELD TEXT 0123456789"
    r = 0
    while r < 100000:
        pwrite(fd, text, r * 40)
        r = r + 1
    last = os.pread(fd, 40, 99999 * 40).split(b"\0", 1)[0]
    os.close(fd)
    sys.stdout.write("RESULT %s\r\n" % last.decode())


main()
