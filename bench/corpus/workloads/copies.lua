local function main()
  local sub = string.sub
  local s1, s2, s3, s4
  local i = 100000
  while i < 600000 do
    s1 = "UNIT " .. i
    s2 = sub(s1, 1, 3)
    s3 = sub(s1, 3, 4)
    s4 = sub(s1, -3)
    i = i + 1
  end
  io.write(string.format("RESULT %s %s %s\r\n", s2, s3, s4))
end
main()
