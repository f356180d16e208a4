#pragma once

// Everything the publisher's kit writes and the download program checks:
//   Minisign.h       keys and signatures in minisign's formats (libsodium)
//   Feed.h           the RSS 2.0 issue feed and our elements in it
//   IssueStamp.h     the signature's trusted comment naming the newest issue
//   IssueIdentity.h  which issue a compiled newsletter file holds
//   Sha256.h         streaming SHA-256 for the issue file
#include "delivery/Feed.h"
#include "delivery/IssueIdentity.h"
#include "delivery/IssueStamp.h"
#include "delivery/Minisign.h"
#include "delivery/Sha256.h"
