/* The record workloads as plain system calls: 100,000 positioned writes of
 * a 26-byte text and its NUL, or 100,000 positioned reads of 40-byte
 * records, on an existing file. Usage: records write|read FILE */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int fd = open(argv[2], O_RDWR | O_CLOEXEC);
  if (fd < 0) return 1;
  static const char text[] = "RECORD CONTENT 0123456789";
  char record[40];
  long sum = 0;
  for (long r = 0; r < 100000; ++r) {
    if (strcmp(argv[1], "write") == 0) {
      if (pwrite(fd, text, sizeof text, r * 40) < 0) return 1;
    } else {
      ssize_t n = pread(fd, record, sizeof record, r * 40);
      sum += n > 0 ? record[0] : 0;
    }
  }
  close(fd);
  return sum < 0;
}
