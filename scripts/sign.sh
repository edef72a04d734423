#!/usr/bin/env bash
# Signs SETUP.EXE with Authenticode (SHA-256) through osslsigncode, with the program's name and
# a URL in the signature and, when a time-stamping server is named, an RFC 3161 time stamp.
# Only options that osslsigncode 2.5 (Debian 12) and 2.9 (its backport) both accept are used.
#
#   scripts/sign.sh --url URL KEY OPTIONS [--name TEXT] [--timestamp URL] [--pass-file FILE]
#                   [IN [OUT]]
#
# The kit author's certificate and key, one of:
#   --cert CERT.pem --key KEY.pem           certificate chain and private key as PEM (or DER)
#   --pkcs12 FILE.p12                       both in one PKCS#12 file
#   --pkcs11-module MODULE.so --cert CERT.pem --key 'pkcs11:token=...;object=...'
#                                           the key on a hardware token (or a software one),
#                                           reached through its PKCS#11 module and OpenSSL's
#                                           PKCS#11 engine (--pkcs11-engine ENGINE.so to name
#                                           another engine than the installed one)
# --pass-file FILE   the password of the key or the PKCS#12 file, or the token's PIN, read from
#                    a file so that it never shows on a command line
# --name TEXT        the program's name shown by Windows (default "Orvanex Launch Utility")
# --url URL          the kit author's web address, shown with the name
# --timestamp URL    an RFC 3161 time-stamping server: without a time stamp the signature stops
#                    being valid when the certificate expires
# IN                 the file to sign (default build/windows/launch/SETUP.EXE)
# OUT                where the signed copy goes (default: IN is replaced)
set -euo pipefail

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

cert="" key="" pkcs12="" module="" engine="" pass_file="" timestamp="" url=""
name="Orvanex Launch Utility"
files=()
while [ $# -gt 0 ]; do
    case "$1" in
        --cert) cert="$2"; shift 2 ;;
        --key) key="$2"; shift 2 ;;
        --pkcs12) pkcs12="$2"; shift 2 ;;
        --pkcs11-module) module="$2"; shift 2 ;;
        --pkcs11-engine) engine="$2"; shift 2 ;;
        --pass-file) pass_file="$2"; shift 2 ;;
        --name) name="$2"; shift 2 ;;
        --url) url="$2"; shift 2 ;;
        --timestamp) timestamp="$2"; shift 2 ;;
        -h|--help) usage ;;
        -*) echo "sign.sh: unknown option $1" >&2; usage ;;
        *) files+=("$1"); shift ;;
    esac
done

[ -n "$url" ] || { echo "sign.sh: --url is required" >&2; usage; }
[ "${#files[@]}" -le 2 ] || usage
in="${files[0]:-$(dirname "$0")/../build/windows/launch/SETUP.EXE}"
out="${files[1]:-$in}"
[ -f "$in" ] || { echo "sign.sh: no file $in" >&2; exit 1; }

signer=()
if [ -n "$pkcs12" ]; then
    [ -z "$cert$key$module" ] || { echo "sign.sh: --pkcs12 stands alone" >&2; exit 2; }
    signer=(-pkcs12 "$pkcs12")
elif [ -n "$module" ]; then
    [ -n "$cert" ] && [ -n "$key" ] || { echo "sign.sh: a token needs --cert and --key" >&2; exit 2; }
    [ -z "$engine" ] || signer+=(-pkcs11engine "$engine")
    signer+=(-pkcs11module "$module" -certs "$cert" -key "$key")
elif [ -n "$cert" ] && [ -n "$key" ]; then
    signer=(-certs "$cert" -key "$key")
else
    echo "sign.sh: give --cert and --key, --pkcs12, or --pkcs11-module with --cert and --key" >&2
    exit 2
fi
[ -z "$pass_file" ] || signer+=(-readpass "$pass_file")
[ -z "$timestamp" ] || signer+=(-ts "$timestamp")

# osslsigncode writes a new file (it never overwrites one) in a folder beside OUT, which the
# signed copy replaces only once it is whole.
work="$(mktemp -d "$(dirname "$out")/.signing.XXXXXX")"
trap 'rm -rf "$work"' EXIT
osslsigncode sign "${signer[@]}" -h sha256 -n "$name" -i "$url" -in "$in" -out "$work/signed"
chmod --reference="$in" "$work/signed"
mv -f "$work/signed" "$out"
echo "sign.sh: signed $out"
