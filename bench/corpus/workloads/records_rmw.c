/* Read-modify-write of 100,000 records of 40 bytes, as records_rmw.zqt. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  int fd = open("REC.DAT", O_RDWR | O_CLOEXEC);
  if (fd < 0) return 1;
  /* The 41st byte is never read into and stays NUL, so strtol stops within the buffer. */
  char record[41] = {0};
  long total = 0;
  for (long r = 0; r < 100000; ++r) {
    off_t offset = r * 40;
    if (pread(fd, record, 40, offset) < 0) return 1;
    long n = strtol(record, NULL, 10) + 1;
    total += n;
    char text[24];
    int length = snprintf(text, sizeof text, "%ld", n);
    /* Only the digits are written, without the NUL: "42" becomes "43" in two bytes and the rest of
       the record stays. */
    if (pwrite(fd, text, (size_t)length, offset) != length) return 1;
  }
  close(fd);
  printf("RESULT %ld\r\n", total);
  return 0;
}
