/* 100,000 record field writes, as records_write.zqt. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  int fd = open("REC.DAT", O_RDWR | O_CLOEXEC);
  if (fd < 0) return 1;
  static const char text[] = "FIELD TEXT 0123456789";
  for (long r = 0; r < 100000; ++r) {
    /* Without its NUL the text is 21 bytes long, so bytes 21 to 39 of each 40-byte record keep
       what they held. */
    if (pwrite(fd, text, sizeof text - 1, r * 40) < 0) return 1;
  }
  char record[41] = {0};
  if (pread(fd, record, 40, 99999L * 40) < 0) return 1;
  close(fd);
  printf("RESULT %s\r\n", record);
  return 0;
}
