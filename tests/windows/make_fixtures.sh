#!/usr/bin/env bash
# Makes the signed installers of the Windows tests in <out> from the unsigned
# stand-in installer, with certificates made here (valid for two days):
#   root.der            the test root, which the tests make the machine trust
#   stand-in.exe        unsigned
#   signed.exe          signed by "Quorvin Ltd" under the test root
#   tampered.exe        signed.exe with one byte of its code changed after signing
#   untrusted.exe       signed by "Quorvin Ltd" under a root nobody trusts
#   other-signer.exe    signed by "Someone Else" under the test root
#
#   make_fixtures.sh <stand-in.exe> <out>
set -euo pipefail
stand_in="$(realpath "$1")"
out="$2"
rm -rf "$out"
mkdir -p "$out"
cd "$out"

cat > ext.cnf <<'EOF'
[root]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF

root() {  # name, subject
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 \
    -subj "$2" -extensions root -config <(cat /etc/ssl/openssl.cnf ext.cnf) 2>/dev/null
}
signer() {  # name, subject, issuer
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$3.pem" -CAkey "$3.key" -CAcreateserial -out "$1.pem" -days 2 \
    -extfile ext.cnf -extensions signer 2>/dev/null
}
sign() {  # signer, issuer, in, out
  osslsigncode sign -certs "$1.pem" -ac "$2.pem" -key "$1.key" -h sha256 -n "Quorvin Setup" \
    -in "$3" -out "$4" >/dev/null
}

root root "/CN=Quorvin Test Root/O=Quorvin Tests"
root stranger "/CN=Stranger Root/O=Nobody"
signer publisher "/CN=Quorvin Ltd/O=Quorvin Ltd" root
signer other "/CN=Someone Else/O=Someone Else" root
signer fake "/CN=Quorvin Ltd/O=Quorvin Ltd" stranger
openssl x509 -in root.pem -outform DER -out root.der

cp "$stand_in" stand-in.exe
sign publisher root stand-in.exe signed.exe
sign other root stand-in.exe other-signer.exe
sign fake stranger stand-in.exe untrusted.exe

# One byte of the code section changed: the signature no longer covers the file.
cp signed.exe tampered.exe
offset=$(( $(stat -c %s stand-in.exe) / 2 ))
byte=$(od -An -tu1 -j "$offset" -N1 tampered.exe | tr -d ' ')
printf "$(printf '\\%03o' $(( (byte + 1) % 256 )))" | dd of=tampered.exe bs=1 seek="$offset" conv=notrunc status=none
