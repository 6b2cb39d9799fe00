// A stand-in for the configuration manager's header: the memory resource
// descriptor, as its documentation lays it out.
#pragma once
#include <windows.h>

#define MType_Range sizeof(MEM_RANGE)

struct MEM_DES {
    DWORD MD_Count;
    DWORD MD_Type;
    DWORDLONG MD_Alloc_Base;
    DWORDLONG MD_Alloc_End;
    DWORD MD_Flags;
    DWORD MD_Reserved;
};
typedef MEM_DES* PMEM_DES;

struct MEM_RANGE {
    DWORDLONG MR_Align;
    ULONG MR_nBytes;
    DWORDLONG MR_Min;
    DWORDLONG MR_Max;
    DWORD MR_Flags;
    DWORD MR_Reserved;
};

struct MEM_RESOURCE {
    MEM_DES MEM_Header;
    MEM_RANGE MEM_Data[1];
};

static_assert(sizeof(MEM_DES) == 32, "the descriptor's header as the system hands it out");
