# Writes CHANGELOG.md (Keep a Changelog) as a package's changelog: one
# entry a released version, its items as the entry's lines, signed by the
# maintainer on the version's day. form=debian gives a Debian changelog
# (a .deb's changelog.gz, a source package's debian/changelog), form=rpm an
# RPM %changelog. Usage:
#   awk -v form=debian|rpm -v maintainer='NAME <ADDRESS>' [-v revision=N] -f this CHANGELOG.md
# revision, when given, is appended to each version (1.0.0-N).
function weekday(y, m, d) { # Zeller's congruence, 0 for Sunday
    if (m < 3) { m += 12; y-- }
    return (d + int(13 * (m + 1) / 5) + y % 100 + int(y % 100 / 4) + int(y / 400) - 2 * int(y / 100) + 6) % 7
}
function finish() {
    if (version == "" || form != "debian")
        return
    printf "\n -- %s  %s, %02d %s %d 00:00:00 +0000\n", maintainer, substr(days, weekday(y, m, d) * 3 + 1, 3),
        d, substr(months, m * 3 - 2, 3), y
    version = ""
}
BEGIN {
    days = "SunMonTueWedThuFriSat"
    months = "JanFebMarAprMayJunJulAugSepOctNovDec"
    if (form != "debian" && form != "rpm") {
        print "changelog.awk: form must be debian or rpm" > "/dev/stderr"
        exit 2
    }
}
/^## \[[0-9]/ {
    finish()
    if (printed++)
        print ""
    version = $2
    gsub(/[][]/, "", version)
    if (revision != "")
        version = version "-" revision
    split($4, date, "-")
    y = date[1] + 0; m = date[2] + 0; d = date[3] + 0
    if (form == "debian")
        printf "quarnel (%s) unstable; urgency=medium\n\n", version
    else
        printf "* %s %s %02d %d %s - %s\n", substr(days, weekday(y, m, d) * 3 + 1, 3), substr(months, m * 3 - 2, 3),
            d, y, maintainer, version
    next
}
/^## / { finish(); next }
version == "" || /^#/ || /^$/ { next }
/^- / { print (form == "debian" ? "  * " : "- ") substr($0, 3); next }
{ line = $0; if (form == "rpm") sub(/^ +/, "", line); print "  " line }
END { finish() }
