#!/usr/bin/env bash
# The README's two commands on a fresh machine: a minimal Debian root made by mmdebstrap with
# what a build machine comes with (cmake, g++, make, git, GoogleTest, Google Benchmark,
# python3; no numpy, matplotlib, pytest or pandas), the source tree of git HEAD copied in, and
# the README's first code block run there as it stands, both lines pasted together, as the
# root's superuser. Before that, the set-up is run as a user without sudo, which must print
# its command and stop. Prints how long each command took, and fails when either fails, when
# the shell does not end where it started, or when a test was skipped for want of a package.
#
# Usage (as root, with mmdebstrap and a Debian mirror at hand; about ten minutes, see the README):
#   tools/fresh_machine.sh [SUITE [MIRROR]]      (bookworm, http://deb.debian.org/debian)
# KEEP=1 keeps the root (its path is printed) for a look afterwards.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
suite="${1:-bookworm}"
mirror="${2:-http://deb.debian.org/debian}"
[ "$(id -u)" = 0 ] || { echo "fresh_machine.sh: run as root (mmdebstrap and chroot need it)" >&2; exit 2; }

root="$(mktemp -d /tmp/batchrect-fresh-XXXXXX)"
if [ "${KEEP:-0}" != 1 ]; then trap 'rm -rf --one-file-system "$root"' EXIT; fi
echo "fresh root: $root"

start=$(date +%s)
mmdebstrap --quiet --variant=apt \
  --include=cmake,g++,make,git,libgtest-dev,libbenchmark-dev,python3,ca-certificates \
  "$suite" "$root" "$mirror"
echo "root made in $(( $(date +%s) - start )) s"
[ -s "$root/etc/resolv.conf" ] || cp /etc/resolv.conf "$root/etc/resolv.conf"

# The tree as committed, where any user may read it; the commands write build/ and work/ in it.
mkdir "$root/src"
git -C "$src" archive --format=tar HEAD | tar -x -C "$root/src"

# The README's first code block: the two commands, as a newcomer pastes them.
commands="$(awk '/^```/ { if (inside) exit; inside = 1; next } inside' "$src/README.md")"
[ "$(printf '%s\n' "$commands" | wc -l)" = 2 ] || { echo "README's first block is not two lines" >&2; exit 1; }
first="$(printf '%s\n' "$commands" | sed -n 1p)"
second="$(printf '%s\n' "$commands" | sed -n 2p)"

# Inside the root: /proc, /dev and /sys of the host, in a mount namespace of their own, so
# that they go with the run.
cat > "$root/src/fresh-run.sh" <<EOF
set -u
cd /src
echo "--- the set-up as a user without sudo: prints its command and stops"
if setpriv --reuid=nobody --regid=nogroup --clear-groups tools/setup.sh tests; then
  echo "the set-up went on without the superuser" >&2; exit 1
fi
t0=\$(date +%s)
echo "--- first command"
$first
s1=\$?; t1=\$(date +%s)
echo "--- second command"
$second
s2=\$?; t2=\$(date +%s)
echo "first command: status \$s1, \$((t1 - t0)) s"
echo "second command: status \$s2, \$((t2 - t1)) s"
echo "the shell ends in \$PWD"
[ "\$s1" = 0 ] && [ "\$s2" = 0 ] && [ "\$PWD" = /src ]
EOF
status=0
unshare --mount --propagation private --fork bash -c '
  mount -t proc proc "$1/proc" && mount --rbind /dev "$1/dev" && mount --rbind /sys "$1/sys" &&
  chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb LANG=C.UTF-8 \
    bash /src/fresh-run.sh' _ "$root" 2>&1 | tee "$root/fresh-run.log" || status=$?

# A test skipped for want of a package means the set-up missed one.
# Two tests skip on any machine of this kind: a read-only file is writable for the superuser,
# and the build has SUNDIALS, so its absence cannot be shown.
skipped="$(grep -E '\(Skipped\)' "$root/fresh-run.log" |
  grep -vE 'ReadOnlyOldFileIsRefusedAsBefore|ABuildWithoutTheStiffIntegratorSaysSo' || true)"
if [ -n "$skipped" ]; then
  echo "tests skipped on the fresh machine:" >&2
  printf '%s\n' "$skipped" >&2
  status=1
fi
echo "fresh_machine.sh: $( [ "$status" = 0 ] && echo passed || echo FAILED ) in $(( $(date +%s) - start )) s"
exit "$status"
