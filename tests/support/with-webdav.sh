#!/bin/sh
# Runs a command beside a private Apache WebDAV server (Debian's apache2 with mod_dav_fs),
# started with -f from a temporary ServerRoot on 127.0.0.1; nothing in /etc is changed and the
# server is stopped when the command ends. Run as root, the server's children run as www-data
# and the command runs with umask 0 so that what it puts into the shares stays theirs to change.
#
# What the command finds in its environment:
#   TESSELO_WEBDAV_HTTP        http://127.0.0.1:<port>   the shares over plain HTTP
#   TESSELO_WEBDAV_HTTPS       https://127.0.0.1:<port>  the same shares over TLS, with a
#                              self-signed certificate made by openssl
#   TESSELO_WEBDAV_CERT        that certificate's PEM file
#   TESSELO_WEBDAV_ELSEWHERE   http://127.0.0.1:<port>   a second origin serving the folder pub/,
#                              and locked/ under Basic authorisation (the shares' account)
#   TESSELO_WEBDAV_ELSEWHERE_LOG  its request log, one line per request with the Authorization
#                              header it got: "<request line> auth=[<value>|-]"
#   TESSELO_WEBDAV_ACCESS_LOG  the same log of the plain HTTP host
#   TESSELO_WEBDAV_BYTES_LOG   the plain HTTP host's log of what it sent, written as each
#                              request ends: "<request line> <status> sent=<bytes with headers>
#                              range=[<Range header>|-]"
#   TESSELO_WEBDAV_ROOT        the folder the shares serve (basic/, digest/, open/, pub/, locked/)
#   TESSELO_WEBDAV_USER, TESSELO_WEBDAV_PASSWORD  the one account of both protected shares
#
# The shares (each with DAV on):
#   /basic/      Basic authorisation
#   /digest/     Digest authorisation, nonces live 5 s (AuthDigestNonceLifetime 5)
#   /open/       no authorisation
#   /<share>/forbidden/   refused to everyone (403)
#   /<share>/full/        a PUT there is answered 507 (mod_rewrite R=507)
#   /<share>/redirect/X   302 to <ELSEWHERE>/pub/X
#   /<share>/redirect-locked/X   302 to <ELSEWHERE>/locked/X (401 with a Basic challenge)
#
# Without apache2 or openssl it gives up with 77: the test is skipped.
set -u
modules=/usr/lib/apache2/modules
for tool in apache2 openssl python3 curl; do
  if ! command -v $tool > /dev/null 2>&1; then
    echo "with-webdav.sh: $tool is not installed" >&2
    exit 77
  fi
done
for m in mpm_event authn_core authn_file authz_core authz_user auth_basic auth_digest dav dav_fs alias rewrite mime ssl socache_shmcb; do
  if [ ! -f "$modules/mod_$m.so" ]; then
    echo "with-webdav.sh: apache2 lacks mod_$m" >&2
    exit 77
  fi
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-webdav.XXXXXX")
chmod 755 "$dir"
mkdir -p "$dir/www/basic" "$dir/www/digest" "$dir/www/open" "$dir/www/pub" "$dir/www/locked" "$dir/run" "$dir/lock"

# Three free ports of this machine's loopback.
ports=$(python3 - <<'EOF'
import socket
socks = []
for _ in range(3):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    socks.append(s)
print(" ".join(str(s.getsockname()[1]) for s in socks))
EOF
)
http_port=$(echo "$ports" | cut -d' ' -f1)
https_port=$(echo "$ports" | cut -d' ' -f2)
elsewhere_port=$(echo "$ports" | cut -d' ' -f3)

user=tester
password='pä ss:wörd'
realm=tesselo-dav
python3 - "$dir" "$user" "$password" "$realm" <<'EOF'
import base64, hashlib, sys
d, user, password, realm = sys.argv[1:]
with open(d + "/basic.passwd", "w") as f:
    f.write("%s:{SHA}%s\n" % (user, base64.b64encode(hashlib.sha1(password.encode()).digest()).decode()))
with open(d + "/digest.passwd", "w") as f:
    f.write("%s:%s:%s\n" % (user, realm, hashlib.md5(("%s:%s:%s" % (user, realm, password)).encode()).hexdigest()))
EOF
if ! openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/key.pem" -out "$dir/cert.pem" -days 2 \
     -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" > "$dir/openssl.log" 2>&1; then
  echo "with-webdav.sh: openssl could not make a certificate" >&2
  cat "$dir/openssl.log" >&2
  rm -rf "$dir"
  exit 77
fi

# The shares, the same on the plain and the TLS host.
cat > "$dir/shares.conf" <<EOF
DocumentRoot "$dir/www"
RewriteEngine On
RewriteCond %{REQUEST_METHOD} =PUT
RewriteRule ^/[^/]+/full/ - [R=507]
RedirectMatch 302 ^/[^/]+/redirect/(.*)\$ http://127.0.0.1:$elsewhere_port/pub/\$1
RedirectMatch 302 ^/[^/]+/redirect-locked/(.*)\$ http://127.0.0.1:$elsewhere_port/locked/\$1
<Directory "$dir/www">
  Options None
  AllowOverride None
  Require all granted
</Directory>
<Directory "$dir/www/open">
  Dav On
</Directory>
<Directory "$dir/www/basic">
  Dav On
  AuthType Basic
  AuthName "$realm"
  AuthBasicProvider file
  AuthUserFile "$dir/basic.passwd"
  Require valid-user
</Directory>
<Directory "$dir/www/digest">
  Dav On
  AuthType Digest
  AuthName "$realm"
  AuthDigestProvider file
  AuthUserFile "$dir/digest.passwd"
  AuthDigestDomain /digest/
  AuthDigestNonceLifetime 5
  Require valid-user
</Directory>
<DirectoryMatch "^$dir/www/[^/]+/forbidden">
  Require all denied
</DirectoryMatch>
EOF

cat > "$dir/httpd.conf" <<EOF
ServerRoot "$dir"
ServerName 127.0.0.1
PidFile "$dir/run/httpd.pid"
DefaultRuntimeDir "$dir/run"
Mutex file:$dir/run default
ErrorLog "$dir/error.log"
LogLevel warn
LoadModule mpm_event_module $modules/mod_mpm_event.so
LoadModule authn_core_module $modules/mod_authn_core.so
LoadModule authn_file_module $modules/mod_authn_file.so
LoadModule authz_core_module $modules/mod_authz_core.so
LoadModule authz_user_module $modules/mod_authz_user.so
LoadModule auth_basic_module $modules/mod_auth_basic.so
LoadModule auth_digest_module $modules/mod_auth_digest.so
LoadModule dav_module $modules/mod_dav.so
LoadModule dav_fs_module $modules/mod_dav_fs.so
LoadModule alias_module $modules/mod_alias.so
LoadModule rewrite_module $modules/mod_rewrite.so
LoadModule mime_module $modules/mod_mime.so
LoadModule socache_shmcb_module $modules/mod_socache_shmcb.so
LoadModule ssl_module $modules/mod_ssl.so
TypesConfig /etc/mime.types
DavLockDB "$dir/lock/davlock"
LimitRequestBody 0
Timeout 60
KeepAlive On
StartServers 1
ServerLimit 4
ThreadsPerChild 25
MaxRequestWorkers 100
SSLSessionCache "shmcb:$dir/run/ssl_scache(512000)"
LogFormat "%r auth=[%{Authorization}i]" withauth
LogFormat "%r %>s sent=%O range=[%{Range}i]" withbytes
Listen 127.0.0.1:$http_port
Listen 127.0.0.1:$https_port
Listen 127.0.0.1:$elsewhere_port
<VirtualHost 127.0.0.1:$http_port>
  Include "$dir/shares.conf"
  CustomLog "$dir/access.log" withauth
  CustomLog "$dir/bytes.log" withbytes
</VirtualHost>
<VirtualHost 127.0.0.1:$https_port>
  SSLEngine on
  SSLCertificateFile "$dir/cert.pem"
  SSLCertificateKeyFile "$dir/key.pem"
  Include "$dir/shares.conf"
</VirtualHost>
<VirtualHost 127.0.0.1:$elsewhere_port>
  DocumentRoot "$dir/www"
  CustomLog "$dir/elsewhere.log" withauth
  <Directory "$dir/www/locked">
    AuthType Basic
    AuthName "elsewhere"
    AuthBasicProvider file
    AuthUserFile "$dir/basic.passwd"
    Require valid-user
  </Directory>
</VirtualHost>
EOF
if [ "$(id -u)" = 0 ]; then
  printf 'User www-data\nGroup www-data\n' >> "$dir/httpd.conf"
  chown -R www-data:www-data "$dir/www" "$dir/lock"
fi
chmod -R a+rwX "$dir/www" "$dir/lock"
touch "$dir/elsewhere.log" "$dir/access.log" "$dir/bytes.log"

apache2 -f "$dir/httpd.conf" -D FOREGROUND > "$dir/apache.out" 2>&1 &
server=$!
i=0
until curl -s -o /dev/null "http://127.0.0.1:$http_port/"; do
  i=$((i + 1))
  if [ $i -gt 200 ] || ! kill -0 $server 2>/dev/null; then
    echo "with-webdav.sh: apache2 did not start" >&2
    cat "$dir/apache.out" "$dir/error.log" >&2 2>/dev/null
    kill $server 2>/dev/null
    rm -rf "$dir"
    exit 77
  fi
  sleep 0.05
done

export TESSELO_WEBDAV_HTTP="http://127.0.0.1:$http_port"
export TESSELO_WEBDAV_HTTPS="https://127.0.0.1:$https_port"
export TESSELO_WEBDAV_ELSEWHERE="http://127.0.0.1:$elsewhere_port"
export TESSELO_WEBDAV_ELSEWHERE_LOG="$dir/elsewhere.log"
export TESSELO_WEBDAV_ACCESS_LOG="$dir/access.log"
export TESSELO_WEBDAV_BYTES_LOG="$dir/bytes.log"
export TESSELO_WEBDAV_CERT="$dir/cert.pem"
export TESSELO_WEBDAV_ROOT="$dir/www"
export TESSELO_WEBDAV_USER="$user"
export TESSELO_WEBDAV_PASSWORD="$password"
(umask 0000; "$@")
rc=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
rm -rf "$dir"
exit $rc
