"""Prints the messages of a maildir as JSON, decoded by Python's email package.

Usage: read_maildir.py MAILDIR

One object per message, oldest first: the decoded headers, the envelope
(X-MailFrom, X-RcptTo added by the server), the plain-text body, the
attachments (file name, content type, base64 of the decoded bytes) and the
files of "begin 644" uuencoded blocks found in the text.
"""

import base64
import binascii
import email
import json
import os
import sys
from email import policy


def uudecoded(text):
    files = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].startswith("begin "):
            name = lines[i].split(" ", 2)[2]
            data = b""
            i += 1
            while i < len(lines) and lines[i] != "end":
                if lines[i]:
                    data += binascii.a2b_uu(lines[i])
                i += 1
            files.append({"name": name, "data": base64.b64encode(data).decode()})
        i += 1
    return files


def main():
    folder = sys.argv[1]
    paths = []
    for sub in ("new", "cur"):
        where = os.path.join(folder, sub)
        if os.path.isdir(where):
            paths += [os.path.join(where, name) for name in os.listdir(where)]
    paths.sort(key=os.path.getmtime)

    messages = []
    for path in paths:
        with open(path, "rb") as f:
            msg = email.message_from_binary_file(f, policy=policy.default)
        body_part = msg.get_body(preferencelist=("plain",))
        body = body_part.get_content() if body_part is not None else ""
        attachments = []
        for part in msg.iter_attachments():
            attachments.append({
                "name": part.get_filename(),
                "type": part.get_content_type(),
                "data": base64.b64encode(part.get_payload(decode=True)).decode(),
            })
        messages.append({
            "subject": str(msg.get("subject", "")),
            "from": str(msg.get("from", "")),
            "to": str(msg.get("to", "")),
            "cc": str(msg.get("cc", "")),
            "mailFrom": str(msg.get("x-mailfrom", "")),
            "rcptTo": str(msg.get("x-rcptto", "")),
            "contentType": msg.get_content_type(),
            "body": body,
            "attachments": attachments,
            "uuencoded": uudecoded(body),
        })
    print(json.dumps(messages))


if __name__ == "__main__":
    main()
