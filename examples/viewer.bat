cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1
