# The batch arithmetic in double, as a baseline: rate = 1/(1/w + 1/d + 1/l) shown with four
# decimals, each odds converted from the shown rate with three.
BEGIN {
  FS = ","
  print "win,draw,loss,target,rate,win_at_target,draw_at_target,loss_at_target,error"
}
NR == 1 && tolower($1) == "win" { next }
{
  t = NF > 3 ? $4 : "0.895"
  r = sprintf("%.4f", 1 / (1 / $1 + 1 / $2 + 1 / $3))
  printf "%s,%s,%s,%s,%s,%.3f,%.3f,%.3f,\n", $1, $2, $3, t, r, $1 * t / r, $2 * t / r, $3 * t / r
}
