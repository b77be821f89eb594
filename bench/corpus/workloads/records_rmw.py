import os
import sys


def main():
    fd = os.open("REC.DAT", os.O_RDWR)
    pread, pwrite = os.pread, os.pwrite
    total = 0
    r = 0
    while r < 100000:
        offset = r * 40
        text = pread(fd, 40, offset).split(b"\0", 1)[0]
        n = int(text) + 1 if text else 1
        total = total + n
        pwrite(fd, b"%d" % n, offset)
        r = r + 1
    os.close(fd)
    sys.stdout.write("RESULT %d\r\n" % total)


main()
