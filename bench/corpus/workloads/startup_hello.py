import sys


def main():
    write = sys.stdout.write
    write("Hello from zqt\r\n")
    i = 1
    while i < 4:
        write("  count ")
        write(str(i))
        write("\r\n")
        i = i + 1

    def done():
        write("Done.\r\n")

    done()


main()
