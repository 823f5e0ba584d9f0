#pragma once
// The drawing layer in place of the CAD application: sessions, documents, tables, entities,
// DXF in and out, PDF and PNG rendering, and the pacing function.
#include "cad/dimlayout.h"
#include "cad/document.h"
#include "cad/dxf.h"
#include "cad/entities.h"
#include "cad/errors.h"
#include "cad/geom.h"
#include "cad/pacing.h"
#include "cad/render.h"
#include "cad/tables.h"
