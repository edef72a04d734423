#!/usr/bin/env bash
# Signs SETUP.EXE with Authenticode (SHA-256) through osslsigncode, with the program's name, the
# kit author's URL when given and, when a time-stamping server is named, an RFC 3161 time stamp.
# Only options that osslsigncode 2.5 (Debian 12) and 2.9 (its backport) both accept are used.
# The Debian package installs it as `kitsign`; its messages carry the name it is called by.
#
#   kitsign [options] FILE [OUT]
#   bash scripts/sign.sh [options] [FILE [OUT]]     (in a source tree)
#
# The options are the rows of `options` below, which --help prints.
set -euo pipefail

prog=$(basename "$0")
version=1.1.0  # the kit tools' version (kitcheck's and kitrun's too; the package build checks)

# Only the source tree's script has a file to sign by default: the build's SETUP.EXE. The
# installed command (or any copy elsewhere) wants FILE.
here=$(cd "$(dirname "$0")" && pwd)
default_in=""
if [ -f "$here/../CMakePresets.json" ] && [ -d "$here/../launch" ]; then
    default_in="$(cd "$here/.." && pwd)/build/windows/launch/SETUP.EXE"
fi

# The options, one a row: the option, the name of its value ("-" for none) and what it is for.
# Each value lands in the variable named after its option (--pass-file in opt_pass_file; a
# flag sets 1), so a new option is a row here and the code that reads its variable.
options=(
    "--cert|CERT.pem|the certificate chain as PEM (or DER): with --key, or with a token"
    "--key|KEY.pem|the private key as PEM (or DER), or a token's key as a pkcs11: URI"
    "--pkcs12|FILE.p12|certificate and key in one PKCS#12 file (instead of --cert and --key)"
    "--pkcs11-module|MODULE.so|the PKCS#11 module of the token that holds the key"
    "--pkcs11-engine|ENGINE.so|OpenSSL's PKCS#11 engine, when not the installed one"
    "--pass-file|FILE|the key's or the PKCS#12 file's password, or the token's PIN, read from a file"
    "--name|TEXT|the program's name shown by Windows (default \"Orvanex Launch Utility\")"
    "--url|URL|the kit author's web address, shown with the name (default: none)"
    "--timestamp|URL|an RFC 3161 time-stamping server; without a time stamp the signature stops verifying when the certificate expires"
    "--help|-|this text"
    "--version|-|the version of the kit tools"
)

usage() {
    if [ -z "$default_in" ]; then
        echo "usage: $prog [options] FILE [OUT]"
    else
        echo "usage: $prog [options] [FILE [OUT]]"
    fi
    echo "Signs FILE, a sealed SETUP.EXE, with Authenticode (SHA-256): in place, or a signed copy"
    echo "as OUT. Give the certificate and key as --cert and --key, as --pkcs12, or as"
    echo "--pkcs11-module with --cert and --key. Passwords and PINs are read from a file."
    [ -z "$default_in" ] || echo "FILE defaults to the source tree's build/windows/launch/SETUP.EXE."
    echo "Exit status: 0 signed, 1 signing failed, 2 a usage error."
    echo
    echo "options:"
    local row name value help left
    for row in "${options[@]}"; do
        IFS='|' read -r name value help <<< "$row"
        left="  $name"
        [ "$value" = "-" ] || left+=" $value"
        printf '%-28s  %s\n' "$left" "$help"
    done
}

usage_error() {
    echo "$prog: $1" >&2
    echo "Try '$prog --help'." >&2
    exit 2
}

# The row of an option, or nothing.
option_row() {
    local row
    for row in "${options[@]}"; do
        [ "${row%%|*}" != "$1" ] || { echo "$row"; return; }
    done
}

opt_cert="" opt_key="" opt_pkcs12="" opt_pkcs11_module="" opt_pkcs11_engine="" opt_pass_file=""
opt_name="Orvanex Launch Utility" opt_url="" opt_timestamp="" opt_help="" opt_version=""
files=()
while [ $# -gt 0 ]; do
    case "$1" in
        --) shift; files+=("$@"); break ;;
        -h) set -- --help "${@:2}"; continue ;;
        -?*)
            row=$(option_row "$1")
            [ -n "$row" ] || usage_error "unknown option $1"
            IFS='|' read -r name value _ <<< "$row"
            variable="opt_${name#--}"
            variable=${variable//-/_}
            if [ "$value" = "-" ]; then
                printf -v "$variable" '%s' 1
                shift
            else
                [ $# -ge 2 ] || usage_error "$name wants a value: $value"
                printf -v "$variable" '%s' "$2"
                shift 2
            fi ;;
        *) files+=("$1"); shift ;;
    esac
done

[ -z "$opt_help" ] || { usage; exit 0; }
[ -z "$opt_version" ] || { echo "$prog $version"; exit 0; }
[ "${#files[@]}" -le 2 ] || usage_error "one FILE and at most one OUT: ${files[*]}"
[ "${#files[@]}" -ge 1 ] || [ -n "$default_in" ] || usage_error "no FILE given: $prog [options] FILE [OUT]"
in="${files[0]:-$default_in}"
out="${files[1]:-$in}"
[ -f "$in" ] || { echo "$prog: no file $in" >&2; exit 1; }

signer=()
if [ -n "$opt_pkcs12" ]; then
    [ -z "$opt_cert$opt_key$opt_pkcs11_module" ] || usage_error "--pkcs12 stands alone"
    signer=(-pkcs12 "$opt_pkcs12")
elif [ -n "$opt_pkcs11_module" ]; then
    [ -n "$opt_cert" ] && [ -n "$opt_key" ] || usage_error "a token needs --cert and --key"
    [ -z "$opt_pkcs11_engine" ] || signer+=(-pkcs11engine "$opt_pkcs11_engine")
    signer+=(-pkcs11module "$opt_pkcs11_module" -certs "$opt_cert" -key "$opt_key")
elif [ -n "$opt_cert" ] && [ -n "$opt_key" ]; then
    signer=(-certs "$opt_cert" -key "$opt_key")
else
    usage_error "give --cert and --key, --pkcs12, or --pkcs11-module with --cert and --key"
fi
[ -z "$opt_pass_file" ] || signer+=(-readpass "$opt_pass_file")
[ -z "$opt_timestamp" ] || signer+=(-ts "$opt_timestamp")
[ -z "$opt_url" ] || signer+=(-i "$opt_url")

# osslsigncode writes a new file (it never overwrites one) in a folder beside OUT, which the
# signed copy replaces only once it is whole.
work="$(mktemp -d "$(dirname "$out")/.signing.XXXXXX")"
trap 'rm -rf "$work"' EXIT
osslsigncode sign "${signer[@]}" -h sha256 -n "$opt_name" -in "$in" -out "$work/signed"
chmod --reference="$in" "$work/signed"
mv -f "$work/signed" "$out"
echo "$prog: signed $out"
if [ -z "$opt_timestamp" ]; then
    echo "$prog: warning: no time stamp (--timestamp URL): the signature stops verifying when" \
         "the certificate expires" >&2
fi
