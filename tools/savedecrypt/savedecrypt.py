#!/usr/bin/env python3
"""Decrypts an Ashfallow save file and prints the record's XML.

The save file is an XML document whose root element <string> holds Base64 text; that text is the
record's UTF-8 XML encrypted with two-key triple DES in CBC mode with PKCS#7 padding. The key is
the MD5 digest of the pass phrase (one byte per UTF-16 unit: its code up to 0x7F, '?' otherwise),
K3 = K1, and the IV is the digest's first 8 bytes.

The pass phrase is read from the environment variable ASHFALLOW_SAVE_PASSPHRASE, or from a file
given with --passphrase-file, or asked for on the terminal. It is never printed.

Usage: savedecrypt.py [--passphrase-file FILE] SAVE_FILE
Exit status: 0 decrypted, 1 the file cannot be decrypted, 2 usage, 3 no DES implementation.
"""

import argparse
import base64
import binascii
import getpass
import hashlib
import os
import sys
import xml.etree.ElementTree as ET


def password_bytes(phrase):
    out = bytearray()
    for ch in phrase:
        code = ord(ch)
        if code < 0x80:
            out.append(code)
        else:
            out += b"??" if code > 0xFFFF else b"?"  # beyond U+FFFF: a surrogate pair, two units
    return bytes(out)


def triple_des_cbc_decrypt(key16, iv, data):
    try:
        from cryptography.hazmat.primitives.ciphers import Cipher, modes
        try:
            from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES
        except ImportError:
            from cryptography.hazmat.primitives.ciphers.algorithms import TripleDES
    except ImportError:
        print("savedecrypt: the Python package 'cryptography' is needed", file=sys.stderr)
        sys.exit(3)
    decryptor = Cipher(TripleDES(key16 + key16[:8]), modes.CBC(iv)).decryptor()
    padded = decryptor.update(data) + decryptor.finalize()
    pad = padded[-1] if padded else 0
    if not 1 <= pad <= 8 or padded[-pad:] != bytes([pad]) * pad:
        raise ValueError("bad padding (wrong pass phrase or damaged file)")
    return padded[:-pad]


def read_phrase(args):
    if args.passphrase_file:
        with open(args.passphrase_file, encoding="utf-8") as f:
            return f.read().rstrip("\r\n")
    phrase = os.environ.get("ASHFALLOW_SAVE_PASSPHRASE")
    if phrase is not None:
        return phrase
    if sys.stdin.isatty():
        return getpass.getpass("Save pass phrase: ")
    print("savedecrypt: set ASHFALLOW_SAVE_PASSPHRASE or give --passphrase-file", file=sys.stderr)
    sys.exit(2)


def main():
    parser = argparse.ArgumentParser(description="Print the record XML of an Ashfallow save file.")
    parser.add_argument("--passphrase-file")
    parser.add_argument("save_file")
    args = parser.parse_args()
    phrase = read_phrase(args)
    try:
        root = ET.parse(args.save_file).getroot()
        if root.tag.rsplit("}", 1)[-1] != "string":
            raise ValueError("the root element is not <string>")
        cipher_text = base64.b64decode("".join(root.itertext()).strip(), validate=True)
        digest = hashlib.md5(password_bytes(phrase)).digest()
        plain = triple_des_cbc_decrypt(digest, digest[:8], cipher_text)
        text = plain.decode("utf-8")
    except (OSError, ET.ParseError, ValueError, binascii.Error) as e:
        print("savedecrypt: cannot decrypt %s: %s" % (args.save_file, e), file=sys.stderr)
        return 1
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
