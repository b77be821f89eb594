local function main()
  local s1, s2, s3 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOXYZ", nil, "XYZ"
  local i = 0
  while i < 1000000 do
    s2 = s1 .. s1
    if s2:sub(-3) ~= s3 then
      break
    end
    i = i + 1
  end
  io.write(string.format("RESULT %s %d\r\n", s2, i))
end
main()
