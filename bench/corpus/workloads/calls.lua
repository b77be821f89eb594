local function main()
  local i = 0
  local function inc()
    i = i + 1
  end
  while i < 1000000 do
    inc()
  end
  io.write(string.format("RESULT %d\r\n", i))
end
main()
