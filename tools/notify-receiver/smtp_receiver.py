#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A recording SMTP receiver for the notifier's tests and demo, on Debian's aiosmtpd.

Listens on 127.0.0.1 (an ephemeral port unless --port says otherwise) in one of three
ways: plain SMTP, SMTP that requires STARTTLS, or TLS from the first byte (SMTPS). With
--user it requires AUTH (PLAIN and LOGIN, or only those named by --mechanisms).

Talks to its parent on stdout, one line per event:
  port N                      listening
  auth MECHANISM USER ok|refused
  mail DIRECTORY              a message was accepted and recorded in DIRECTORY
Each message directory holds raw.eml (the DATA bytes) and, decoded by Python's own
mail parser, from.txt, to.txt, subject.txt, body.txt, plus auth.txt ("MECHANISM USER"
or empty), tls.txt ("yes"/"no") and defects.txt (the parser's complaints, one a line).
Ends when its standard input closes (the parent went away) or on SIGTERM.
"""
import argparse
import asyncio
import email
import email.policy
import logging
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

ALL_MECHANISMS = ("PLAIN", "LOGIN")


def say(line):
    print(line, flush=True)


class Recorder:
    def __init__(self, directory):
        self.directory = directory
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        folder = os.path.join(self.directory, "mail-%04d" % self.count)
        partial = folder + ".part"
        os.mkdir(partial)
        raw = envelope.original_content or envelope.content
        message = email.message_from_bytes(raw, policy=email.policy.default)

        def write(name, text):
            with open(os.path.join(partial, name), "w", encoding="utf-8", newline="") as f:
                f.write(text)

        with open(os.path.join(partial, "raw.eml"), "wb") as f:
            f.write(raw)
        write("from.txt", envelope.mail_from or "")
        write("to.txt", "\n".join(envelope.rcpt_tos))
        write("subject.txt", str(message["subject"] or ""))
        try:
            body = message.get_content()
        except Exception as error:  # a body the parser cannot decode is a finding, not a crash
            body = ""
            message.defects.append(error)
        write("body.txt", body)
        write("auth.txt", getattr(session, "velkor_auth", ""))
        tls = server.transport is not None and server.transport.get_extra_info("ssl_object") is not None
        write("tls.txt", "yes" if tls else "no")
        defects = [repr(d) for d in message.defects]
        for part in message.walk():
            defects += [repr(d) for d in part.defects if part is not message]
        write("defects.txt", "\n".join(defects))
        os.rename(partial, folder)
        say("mail " + folder)
        return "250 OK recorded"


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode("utf-8", "replace")
        ok = auth_data.login == user.encode() and auth_data.password == password.encode()
        say("auth %s %s %s" % (mechanism, login, "ok" if ok else "refused"))
        if ok:
            session.velkor_auth = "%s %s" % (mechanism, login)
        return AuthResult(success=ok, handled=False)

    return authenticate


async def serve(args):
    loop = asyncio.get_running_loop()
    context = None
    if args.security != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    recorder = Recorder(args.directory)
    excluded = [m for m in ALL_MECHANISMS if args.mechanisms and m not in args.mechanisms.split(",")]

    def make_session():
        return SMTP(
            recorder,
            hostname="velkor-test-receiver",
            loop=loop,
            tls_context=context if args.security == "starttls" else None,
            require_starttls=args.security == "starttls",
            authenticator=make_authenticator(args.user, args.password) if args.user else None,
            auth_required=bool(args.user),
            # Over SMTPS the whole connection is TLS; a plain server offers AUTH in the
            # clear on purpose, to show that the client never uses it.
            auth_require_tls=args.security == "starttls",
            auth_exclude_mechanism=excluded,
        )

    server = await loop.create_server(
        make_session, host="127.0.0.1", port=args.port, ssl=context if args.security == "tls" else None
    )
    stopped = loop.create_future()

    def on_input():
        if not sys.stdin.buffer.read1(4096) and not stopped.done():
            stopped.set_result(None)

    loop.add_reader(sys.stdin.fileno(), on_input)
    say("port %d" % server.sockets[0].getsockname()[1])
    await stopped
    server.close()


def main():
    # aiosmtpd warns about its own deprecated attributes on every AUTH; only errors matter here.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--directory", required=True)
    parser.add_argument("--security", choices=["plain", "starttls", "tls"], required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--mechanisms", default="", help="comma-separated subset of PLAIN,LOGIN")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--port", type=int, default=0)
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
