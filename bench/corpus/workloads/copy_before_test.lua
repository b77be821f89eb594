local function main()
  local i, c = 0, 0
  repeat
    i = i + 1
    c = i
  until not (c < 3000000)
  io.write(string.format("RESULT %d\r\n", c))
end
main()
