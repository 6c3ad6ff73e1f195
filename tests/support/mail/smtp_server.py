"""A real SMTP server on 127.0.0.1 for the tests (aiosmtpd).

Usage: smtp_server.py MAILDIR [--login USER:PASSWORD]

Binds a free port, prints it on a line of its own once it accepts
connections, and stores every message it is given in MAILDIR. With
--login it offers AUTH without TLS and refuses mail until that user logs in.
Runs until it is killed.
"""

import argparse
import asyncio

from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import SMTP, AuthResult


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("maildir")
    parser.add_argument("--login")
    args = parser.parse_args()

    options = {}
    if args.login:
        user, password = args.login.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            good = auth_data.login.decode() == user and auth_data.password.decode() == password
            return AuthResult(success=good, handled=False)

        options = dict(authenticator=authenticator, auth_required=True, auth_require_tls=False)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    handler = Mailbox(args.maildir)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler, loop=loop, **options), "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
