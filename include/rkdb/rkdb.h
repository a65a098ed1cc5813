// rkdbcore: everything that a host program includes.
#pragma once

#include <rkdb/bit_array.h>
#include <rkdb/callbacks.h>
#include <rkdb/data_file.h>
#include <rkdb/data_objects.h>
#include <rkdb/database.h>
#include <rkdb/exceptions.h>
#include <rkdb/exports.h>
#include <rkdb/guid.h>
#include <rkdb/indexes.h>
#include <rkdb/logger.h>
#include <rkdb/memory.h>
#include <rkdb/object.h>
#include <rkdb/ref.h>
#include <rkdb/schema.h>
#include <rkdb/table.h>
#include <rkdb/variant.h>
