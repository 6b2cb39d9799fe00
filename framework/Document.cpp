/*
 * Gives CDocument an empty message map that leads on to CCmdTarget's.
 */
#include "Document.h"

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()
