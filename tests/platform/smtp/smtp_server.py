#!/usr/bin/python3
"""A real SMTP server on loopback for the tests, on aiosmtpd.

  smtp_server.py certs DIR
      Makes a CA and a server certificate for 127.0.0.1 and "localhost" in DIR (ca.crt, server.crt, server.key)
      with the openssl command, unless they are there already.

  smtp_server.py serve --record DIR [--tls none|implicit|starttls|refuse] [--auth-required] [--silent]
                       [--stall-after-data] [--certs DIR]
      Listens on a free loopback port and prints it on the first line of its output. STARTTLS is offered
      whenever certificates are given (required with --tls starttls; with --tls refuse it is offered and every
      STARTTLS command is answered 454); AUTH LOGIN and PLAIN are offered, also without TLS, and required with
      --auth-required. Recipients whose local part is "recusado" are refused. With --silent the server only
      greets and then never answers; with --stall-after-data it answers DATA with 354 and then stops reading.
      It ends when its standard input closes.

      Each message received is written to DIR as NNNN.eml (the data as received) and NNNN.json (envelope
      sender, recipients, whether TLS was in use and its version, and how the client authenticated: the
      mechanism, the login, never the password, and whether TLS was already in use when it did).

  smtp_server.py parse FILE
      Reads a message with Python's email parser and prints what the tests compare, as JSON.

The user and the password it accepts are USER and PASSWORD below.
"""
import argparse
import asyncio
import base64
import hashlib
import json
import logging
import os
import ssl
import subprocess
import sys
import warnings

USER = "usuario@revenda.com.br"
PASSWORD = "Senh@-de-Teste-9Zq"


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)
    names = [os.path.join(folder, n) for n in ("ca.crt", "server.crt", "server.key")]
    if all(os.path.exists(n) for n in names):
        return

    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
        "-subj", "/CN=Pelmar Test CA " + os.path.basename(os.path.abspath(folder)),
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.crt", "-days", "2", "-extfile", "server.ext")


def server_context(certs):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(os.path.join(certs, "server.crt"), os.path.join(certs, "server.key"))
    return context


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def write(self, record, data):
        self.count += 1
        base = os.path.join(self.folder, "%04d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(data)
        record["eml"] = os.path.basename(base) + ".eml"
        with open(base + ".json.tmp", "w") as f:
            json.dump(record, f)
        os.replace(base + ".json.tmp", base + ".json")


class Handler:
    def __init__(self, recorder):
        self.recorder = recorder

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@")[0].lower() == "recusado":
            return "550 5.1.1 Destinatario recusado"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        ssl_object = server.transport.get_extra_info("ssl_object")
        if ssl_object is None and session.ssl:
            ssl_object = session.ssl.get("ssl_object")
        auth = getattr(session, "pelmar_auth", None)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": ssl_object is not None,
            "tls_version": ssl_object.version() if ssl_object is not None else "",
            "auth": auth if session.authenticated else None,
        }
        self.recorder.write(record, envelope.original_content or envelope.content)
        return "250 Message accepted for delivery"


def authenticator(server, session, envelope, mechanism, auth_data):
    from aiosmtpd.smtp import AuthResult
    login = auth_data.login.decode("utf-8", "replace")
    ok = login == USER and auth_data.password.decode("utf-8", "replace") == PASSWORD
    if ok:
        session.pelmar_auth = {"mechanism": mechanism, "login": login,
                               "tls": server.transport.get_extra_info("ssl_object") is not None
                               or session.ssl is not None}
    return AuthResult(success=ok, handled=False)


async def silent_client(reader, writer):
    writer.write(b"220 localhost ESMTP\r\n")
    await writer.drain()
    while await reader.read(4096):
        pass
    writer.close()


def smtp_class(args):
    from aiosmtpd.smtp import SMTP

    class PelmarSMTP(SMTP):
        async def smtp_STARTTLS(self, arg):
            if args.tls == "refuse":
                await self.push("454 4.7.0 TLS not available")
                return
            await super().smtp_STARTTLS(arg)

        async def smtp_DATA(self, arg):
            if not args.stall_after_data or not self.envelope.rcpt_tos:
                await super().smtp_DATA(arg)
                return
            await self.push("354 End data with <CR><LF>.<CR><LF>")
            self.transport.pause_reading()
            await asyncio.get_running_loop().create_future()  # until the client goes

    return PelmarSMTP


async def serve(args):
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore")
    loop = asyncio.get_running_loop()
    if args.silent:
        server = await asyncio.start_server(silent_client, "127.0.0.1", 0)
    else:
        SMTP = smtp_class(args)
        recorder = Recorder(args.record)
        handler = Handler(recorder)
        tls = server_context(args.certs) if args.certs else None
        if args.tls != "none" and tls is None:
            sys.exit("--tls needs --certs")

        def factory():
            return SMTP(handler, hostname="localhost", loop=loop,
                        tls_context=tls if args.tls != "implicit" else None,
                        require_starttls=args.tls == "starttls",
                        authenticator=authenticator, auth_required=args.auth_required,
                        auth_require_tls=False)

        server = await loop.create_server(factory, "127.0.0.1", 0,
                                          ssl=tls if args.tls == "implicit" else None)
    print(server.sockets[0].getsockname()[1], flush=True)

    # Ends when the test closes the pipe (or dies).
    done = loop.create_future()
    stdin = sys.stdin.fileno()

    def on_input():
        if not os.read(stdin, 4096) and not done.done():
            loop.remove_reader(stdin)
            done.set_result(None)

    loop.add_reader(stdin, on_input)
    await done
    server.close()


def parse(path, save=None):
    import email
    from email import policy
    with open(path, "rb") as f:
        message = email.message_from_binary_file(f, policy=policy.default)

    def addresses(name):
        header = message[name]
        if header is None:
            return []
        return [{"name": a.display_name, "address": a.addr_spec} for a in header.addresses]

    text = message.get_body(preferencelist=("plain", "html"))
    attachments = []
    for part in message.iter_attachments():
        content = part.get_payload(decode=True)
        attachment = {"filename": part.get_filename(), "content_type": part.get_content_type(),
                      "size": len(content), "sha256": hashlib.sha256(content).hexdigest()}
        if save:
            # Each attachment as a file of the folder, numbered so that equal names never collide.
            attachment["saved"] = os.path.join(save, "%02d_%s" % (len(attachments), os.path.basename(
                part.get_filename() or "anexo")))
            with open(attachment["saved"], "wb") as out:
                out.write(content)
        attachments.append(attachment)
    result = {
        "defects": [type(d).__name__ for d in message.defects] +
                   [type(d).__name__ for p in message.walk() for d in p.defects],
        "header_names": list(message.keys()),
        "from": addresses("From"), "reply_to": addresses("Reply-To"),
        "to": addresses("To"), "cc": addresses("Cc"), "bcc": addresses("Bcc"),
        "subject": str(message["Subject"]), "date": str(message["Date"]),
        "message_id": str(message["Message-ID"]),
        "content_type": message.get_content_type(),
        "text_type": text.get_content_type() if text is not None else "",
        "text": text.get_content() if text is not None else "",
        "attachments": attachments,
    }
    print(json.dumps(result, ensure_ascii=False))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    c = sub.add_parser("certs")
    c.add_argument("folder")
    s = sub.add_parser("serve")
    s.add_argument("--record", required=True)
    s.add_argument("--tls", choices=["none", "implicit", "starttls", "refuse"], default="none")
    s.add_argument("--auth-required", action="store_true")
    s.add_argument("--silent", action="store_true")
    s.add_argument("--stall-after-data", action="store_true")
    s.add_argument("--certs")
    p = sub.add_parser("parse")
    p.add_argument("file")
    p.add_argument("--save", help="folder to write each attachment into")
    args = parser.parse_args()
    if args.command == "certs":
        make_certs(args.folder)
    elif args.command == "serve":
        asyncio.run(serve(args))
    else:
        parse(args.file, args.save)


if __name__ == "__main__":
    main()
