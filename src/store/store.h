#pragma once
// The embedded box store: named boxes of typed records, each held in memory
// and appended to its own file, with an optional cipher per box, compaction
// and recovery. Start with Zorel (zorel.h). The file format is described in
// docs/store_format.md.

#include "store/aes_box_cipher.h"
#include "store/box.h"
#include "store/box_cipher.h"
#include "store/errors.h"
#include "store/file_system.h"
#include "store/key.h"
#include "store/log_sink.h"
#include "store/type_adapter.h"
#include "store/value.h"
#include "store/zorel.h"
#include "store/zorel_object.h"
