#!/usr/bin/env python3
"""A scriptable HTTP server on 127.0.0.1 for the tests.

Prints "PORT <n>" once it listens. Routes are set over HTTP by the test:
  PUT  /_control/route?path=/feed.xml   JSON {status, reason, headers: [[k, v]], body_b64,
                                        delay_ms, drip_ms, honor_conditional}
  GET  /_control/log                    JSON list of requests {method, target, headers, body_b64}
  POST /_control/reset                  forget routes and the log
Every other request is recorded, then answered from the route of its path (the query is ignored
unless a route names the whole target). The server ends when its standard input closes.
With "--tls CERT KEY" it speaks HTTPS with that certificate instead of plain HTTP.
"""
import base64
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

routes = {}
log = []
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def reply(self, status, body, headers=(), reason=None):
        self.send_response(status, reason)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def control(self, body):
        parts = urlsplit(self.path)
        if parts.path == "/_control/route":
            path = parse_qs(parts.query)["path"][0]
            with lock:
                routes[path] = json.loads(body or b"{}")
            return self.reply(204, b"")
        if parts.path == "/_control/log":
            with lock:
                data = json.dumps(log).encode()
            return self.reply(200, data, [("Content-Type", "application/json")])
        if parts.path == "/_control/reset":
            with lock:
                routes.clear()
                log.clear()
            return self.reply(204, b"")
        return self.reply(404, b"no such control")

    def handle_any(self):
        body = self.read_body()
        if self.path.startswith("/_control/"):
            return self.control(body)
        with lock:
            log.append({"method": self.command, "target": self.path,
                        "headers": [[k, v] for k, v in self.headers.items()],
                        "body_b64": base64.b64encode(body).decode()})
            route = routes.get(self.path) or routes.get(urlsplit(self.path).path)
        if route is None:
            return self.reply(404, b"<html><head><title>Not Found</title></head><body>no route</body></html>",
                              [("Content-Type", "text/html")])
        time.sleep(route.get("delay_ms", 0) / 1000.0)
        headers = [tuple(h) for h in route.get("headers", [])]
        payload = base64.b64decode(route.get("body_b64", ""))
        if route.get("honor_conditional") and self.not_modified(headers):
            self.send_response(304)
            for name, value in headers:
                if name.lower() in ("last-modified", "etag"):
                    self.send_header(name, value)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        drip_ms = route.get("drip_ms", 0)
        if not drip_ms:
            return self.reply(route.get("status", 200), payload, headers, route.get("reason"))
        self.send_response(route.get("status", 200), route.get("reason"))
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        pieces = max(1, min(len(payload), 20))
        step = max(1, len(payload) // pieces)
        for start in range(0, len(payload), step):
            self.wfile.write(payload[start:start + step])
            self.wfile.flush()
            time.sleep(drip_ms / 1000.0 / pieces)

    def not_modified(self, headers):
        values = {name.lower(): value for name, value in headers}
        etag = self.headers.get("If-None-Match")
        if etag is not None and "etag" in values:
            return etag == values["etag"]
        since = self.headers.get("If-Modified-Since")
        return since is not None and since == values.get("last-modified")

    do_GET = do_POST = do_PUT = do_HEAD = do_DELETE = handle_any


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A client that hangs up part-way (a cancelled request, one that stopped after the headers)
        # is a case the tests make on purpose.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT", server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # the test closed our input or ended: stop
    os._exit(0)


if __name__ == "__main__":
    main()
