-- LuaJIT calls pread and pwrite through its FFI; Lua 5.4 seeks, reads and
-- writes an unbuffered file.
local function main()
  local ok, ffi = pcall(require, "ffi")
  local total = 0
  if ok then
    ffi.cdef [[
      int open(const char* path, int flags, ...);
      long pread(int fd, void* buffer, size_t count, long offset);
      long pwrite(int fd, const void* bytes, size_t count, long offset);
      int close(int fd);
    ]]
    local C = ffi.C
    local fd = C.open("REC.DAT", 2)
    local record = ffi.new("char[41]")
    local r = 0
    while r < 100000 do
      local offset = r * 40
      C.pread(fd, record, 40, offset)
      local n = (tonumber(ffi.string(record)) or 0) + 1
      total = total + n
      local text = tostring(n)
      C.pwrite(fd, text, #text, offset)
      r = r + 1
    end
    C.close(fd)
  else
    local f = assert(io.open("REC.DAT", "r+b"))
    f:setvbuf("no")
    local r = 0
    while r < 100000 do
      local offset = r * 40
      f:seek("set", offset)
      local text = f:read(40):match("^[^%z]*")
      local n = (tonumber(text) or 0) + 1
      total = total + n
      f:seek("set", offset)
      f:write(string.format("%d", n))
      r = r + 1
    end
    f:close()
  end
  io.write(string.format("RESULT %d\r\n", total))
end
main()
