local function main()
  local s1, s2 = "AB", nil
  local i = 0
  while i < 1000000 do
    s2 = s1 .. "C"
    if s2 ~= "ABC" then
      break
    end
    i = i + 1
  end
  io.write(string.format("RESULT %s %d\r\n", s2, i))
end
main()
