# market-batch's work in double, as a baseline for every method: each three-way record repriced
# to the target in closed form (odds * target / payout, the multiplicative rule), the payouts
# with six decimals and the odds with three.
BEGIN {
  FS = ","
  print "payout,odds1,odds2,odds3,new_payout,error"
}
{
  p = 1 / (1 / $1 + 1 / $2 + 1 / $3)
  a = $1 * target / p
  b = $2 * target / p
  c = $3 * target / p
  printf "%.6f,%.3f,%.3f,%.3f,%.6f,\n", p, a, b, c, 1 / (1 / a + 1 / b + 1 / c)
}
