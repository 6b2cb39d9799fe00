# cmake -D FROM=file -D TO=copy -P StageOlderFile.cmake: a copy of a built file
# with a marker appended, standing in for the file of an older version.
configure_file(${FROM} ${TO} COPYONLY)
file(APPEND ${TO} "kr220dia older version")
