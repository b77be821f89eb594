proc main {} {
  set i 0
  while {$i < 1000000} {
    set s1 "ABCDEFGHIJ$i"
    set s2 [string range $s1 0 7]
    if {$s2 ne "ABCDEFGH"} break
    incr i
  }
  puts $s1
}
main
