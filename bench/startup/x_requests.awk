# Reads xtrace's log of one start and prints what the program asked of the X server up to and
# including its first frame (the first image put or copied into a window it mapped):
#   requests=N round_trips=M
# A round trip is a reply the program waited for with nothing else in flight: the reply to the
# last request sent, after which the program sends its next request.
#   awk -f x_requests.awk XTRACE_LOG
# Lines look like "000:<:00a6:  4: Request(43): GetInputFocus" (connection, direction, sequence
# number) and "000:>:00a6:32: Reply to GetInputFocus: ...".
BEGIN { FS = ":" }
$2 == "<" && $3 ~ /^[0-9a-f]+$/ {
  requests++
  if (drained[$1]) round_trips++
  drained[$1] = 0
  last[$1] = $3
  if (match($0, /MapWindow window=0x[0-9a-f]+/)) mapped[substr($0, RSTART + 17, RLENGTH - 17)] = 1
  if (match($0, /(PutImage drawable|CopyArea src-drawable=0x[0-9a-f]+ dst-drawable)=0x[0-9a-f]+/) &&
      mapped[substr($0, RSTART + RLENGTH - 10, 10)]) {
    framed = 1
    exit
  }
  next
}
$2 == ">" && $3 == last[$1] && $0 ~ /Reply to / { drained[$1] = 1 }
END {
  if (!framed) {
    print "x_requests.awk: no frame put into a mapped window" > "/dev/stderr"
    exit 1
  }
  printf "requests=%d round_trips=%d\n", requests, round_trips
}
