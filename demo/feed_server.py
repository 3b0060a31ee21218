#!/usr/bin/env python3
"""Serves one feed file on 127.0.0.1 to a program that reaches it as its HTTP proxy.

Every GET or HEAD whose path ends in /feed.xml, whatever host it names, gets the file as it is
now, with a Last-Modified header from the file's modification time: touching the file changes the
stamp that the program's change watch compares. Anything else is 404. The port is printed on the
first line of output as "port N"."""
import email.utils
import http.server
import os
import sys
import urllib.parse


class FeedHandler(http.server.BaseHTTPRequestHandler):
    feed_path = ""

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        # Through a proxy the target is the whole address; asked directly it is only the path.
        if not urllib.parse.urlsplit(self.path).path.endswith("/feed.xml"):
            self.send_error(404)
            return
        try:
            with open(self.feed_path, "rb") as file:
                body = file.read()
                stamp = os.fstat(file.fileno()).st_mtime
        except OSError:
            self.send_error(503, "The sample feed cannot be read")
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/rss+xml")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", email.utils.formatdate(stamp, usegmt=True))
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def log_message(self, format, *args):
        pass  # the demo's terminal is for the program, not for a line per request


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: feed_server.py FEED_FILE")
    FeedHandler.feed_path = os.path.abspath(sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FeedHandler)
    print(f"port {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
