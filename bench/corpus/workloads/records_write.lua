-- LuaJIT calls pwrite through its FFI; Lua 5.4 seeks and writes an
-- unbuffered file.
local function main()
  local ok, ffi = pcall(require, "ffi")
  local text = "FIELD TEXT 0123456789"
  local last
  if ok then
    ffi.cdef [[
      int open(const char* path, int flags, ...);
      long pread(int fd, void* buffer, size_t count, long offset);
      long pwrite(int fd, const void* bytes, size_t count, long offset);
      int close(int fd);
    ]]
    local C = ffi.C
    local fd = C.open("REC.DAT", 2)
    local r = 0
    while r < 100000 do
      C.pwrite(fd, text, #text, r * 40)
      r = r + 1
    end
    local record = ffi.new("char[41]")
    C.pread(fd, record, 40, 99999 * 40)
    last = ffi.string(record)
    C.close(fd)
  else
    local f = assert(io.open("REC.DAT", "r+b"))
    f:setvbuf("no")
    local r = 0
    while r < 100000 do
      f:seek("set", r * 40)
      f:write(text)
      r = r + 1
    end
    f:seek("set", 99999 * 40)
    last = f:read(40):match("^[^%z]*")
    f:close()
  end
  io.write(string.format("RESULT %s\r\n", last))
end
main()
