local function main()
  local s1, s2 = "APPLE", "APRICOT"
  local i = 0
  while i < 1000000 do
    if s1 > s2 then break end
    if s2 < s1 then break end
    i = i + 1
  end
  io.write(string.format("RESULT %d\r\n", i))
end
main()
