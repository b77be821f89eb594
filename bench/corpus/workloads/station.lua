local REPLIES = {["MEASURE N"] = "VALUE 0042", ["MEASURE H"] = "VALUE 0077"}

local function main()
  local write, read, find, format = io.write, io.read, string.find, string.format
  local log = io.open("STATION.LOG", "r+b") or assert(io.open("STATION.LOG", "w+b"))
  log:setvbuf("no")
  log:write(string.rep("\0", 4000 * 40))
  local n, passed = 0, 0
  while true do
    write(format("\27[2J\27[1;1HTEST STATION - UNIT %d\r\nUnit number? ", n + 1))
    local line = read("*l")
    write(line, "\r\n")
    if line == "END" then
      break
    end
    if not find(line, "^U%d%d%d%d%d") then
      write("Not a unit number\r\n")
    else
      -- The device: a command, then its reply line.
      local command = line:sub(-1) == "9" and "MEASURE H" or "MEASURE N"
      local reply = REPLIES[command] or ""
      if reply:sub(1, 6) ~= "VALUE " then
        write("No answer\r\n")
      else
        local value = tonumber(reply:sub(-4))
        local text
        if value > 50 then
          text = format("%s FAIL %d", line, value)
        else
          text = format("%s PASS %d", line, value)
          passed = passed + 1
        end
        log:seek("set", n * 40)
        log:write(text)
        write(text, "\r\n")
        n = n + 1
      end
    end
  end
  log:close()
  write(format("RESULT %d %d\r\n", n, passed))
end
main()
