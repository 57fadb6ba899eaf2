# Writes CHANGELOG.md (Keep a Changelog) as a Debian changelog, the form a
# .deb's changelog.gz takes: one entry a released version, its items as
# the entry's lines. Usage: awk -v maintainer='NAME <ADDRESS>' -f this CHANGELOG.md
function weekday(y, m, d) { # Zeller's congruence, 0 for Sunday
    if (m < 3) { m += 12; y-- }
    return (d + int(13 * (m + 1) / 5) + y % 100 + int(y % 100 / 4) + int(y / 400) - 2 * int(y / 100) + 6) % 7
}
function finish() {
    if (version == "")
        return
    printf "\n -- %s  %s, %02d %s %d 00:00:00 +0000\n", maintainer, substr("SunMonTueWedThuFriSat", weekday(y, m, d) * 3 + 1, 3),
        d, substr("JanFebMarAprMayJunJulAugSepOctNovDec", m * 3 - 2, 3), y
    version = ""
}
/^## \[[0-9]/ {
    finish()
    if (printed++)
        print ""
    version = $2
    gsub(/[][]/, "", version)
    split($4, date, "-")
    y = date[1] + 0; m = date[2] + 0; d = date[3] + 0
    printf "quarnel (%s) unstable; urgency=medium\n\n", version
    next
}
/^## / { finish(); next }
version == "" || /^#/ || /^$/ { next }
/^- / { print "  * " substr($0, 3); next }
{ print "  " $0 }
END { finish() }
